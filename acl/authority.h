#pragma once
// Placeholder until the access-control module lands: the admission authority
// built from the permission catalogue and the granted-command table.

namespace mirel::acl {

struct Catalogue {};
struct GrantTable {};

Catalogue build_catalogue();

class Authority {
 public:
  Authority(Catalogue catalogue, GrantTable table) : catalogue_(catalogue), table_(table) {}

 private:
  Catalogue catalogue_;
  GrantTable table_;
};

}  // namespace mirel::acl
