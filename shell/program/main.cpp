/*
 * Hands the arguments to tcc::shell_main() and returns its exit status.
 */
#include "shell/shell-startup.h"

int main(int argc, char** argv)
{
    return tcc::shell_main(argc, argv);
}
