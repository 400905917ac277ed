/* A module that carries only resources; the icon loader tests load it. */
int mirel_fixture_module(void) { return 0; }
