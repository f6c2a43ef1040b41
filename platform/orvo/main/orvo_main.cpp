#include <orvo/cli.hpp>

#include <iostream>

int main(int argc, char **argv)
{
    return orvo::runCli(argc, argv, orvo::CliEnvironment::fromProcess(), std::cout, std::cerr);
}
