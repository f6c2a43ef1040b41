/*
 * Hands the process's arguments, environment and standard streams to runCli and returns its
 * status.
 */
#include <orvo/cli.hpp>
#include <orvo/memory_reuse.hpp>

#include <iostream>

int main(int argc, char **argv)
{
    orvo::keepFreedMemoryForReuse();
    return orvo::runCli(argc, argv, orvo::CliEnvironment::fromProcess(), std::cout, std::cerr);
}
