// bundle-probe: for each line read on its standard input, prints the bundle the running program
// finds as its own, "<path>\t<identifier>", until its input ends. Run from inside a bundle that
// a test moves between two lines.
#include "Platform/System/Bundle.h"

#include <cstdio>
#include <iostream>
#include <string>

int main()
{
    for (std::string line; std::getline(std::cin, line);) {
        const Platform::Bundle bundle = Platform::Bundle::main();
        std::printf("%s\t%s\n", bundle.path().toUtf8().constData(), bundle.identifier().toUtf8().constData());
        std::fflush(stdout);
    }
    return 0;
}
