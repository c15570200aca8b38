// TVL2, the launcher: main menu, module starts and the parameter-file editor.
#pragma once

struct WINDOW;

namespace tvl2 {

int main();

}  // namespace tvl2
