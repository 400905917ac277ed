#pragma once
// Keeps GTK's dark-theme preference in step with the desktop's colour-scheme
// preference, read from the desktop settings portal when a session bus is
// there, else from the GNOME interface settings when their schema is
// installed. Without either, the theme's default (light) stays.

#include <memory>

namespace mirel::host::gtk {

class ColorSchemeFollower {
 public:
  ColorSchemeFollower();
  ~ColorSchemeFollower();
  ColorSchemeFollower(const ColorSchemeFollower&) = delete;
  ColorSchemeFollower& operator=(const ColorSchemeFollower&) = delete;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace mirel::host::gtk
