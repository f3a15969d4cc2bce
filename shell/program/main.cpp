#include "shell/panels-module.h"
#include "shell/shell-startup.h"

int main(int argc, char** argv)
{
    int status = tcc::shell_main(argc, argv);
    // The panels' module may still be loading when the window closes at once.
    tcc::finish_loading_panels();
    return status;
}
