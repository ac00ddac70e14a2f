// The helper program the add-on makes its unstoppable steps in (engine/StepsApart.h): it serves
// the steps its caller sends on its standard input, a socket, until the caller goes.
#include "engine/StepsServed.h"

int main() { return hxr::engine::ServeStepsApart(0); }
