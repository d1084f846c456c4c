#include "app/ovmain.h"

int main(int argc, char** argv) { return ovMain(argc, argv); }
