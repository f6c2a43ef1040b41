/* A library that loads but offers no module entry point. */
int orvo_test_not_a_module(void) { return 42; }
