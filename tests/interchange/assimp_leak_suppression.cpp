// Assimp 5.2 keeps a few allocations past the end of a run that reads many files; they are
// its own, so the leak checker is told to pass over them in this binary.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libassimp.so\n";
}
