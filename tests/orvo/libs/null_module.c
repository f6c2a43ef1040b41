/* A module whose entry point answers no object. */
void *_IZrModule_Create(void) { return 0; }
