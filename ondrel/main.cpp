// ondrel: interpolates quasigeoid undulations for the positions in INPUT.USR from the grid "ondrel" and
// writes OUTPUT.USR, all in the current folder. It takes no arguments.

#include "ondrel/tool.h"

#include <exception>
#include <iostream>

int main() {
    try {
        return ondrel::runTool(".", std::cerr);
    } catch (const std::exception& error) {
        std::cerr << "ondrel: " << error.what() << '\n';
        return 1;
    }
}
