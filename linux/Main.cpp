// Process entry of the Linux launcher.
#include "linux/Application.h"

int main(int argc, char** argv) { return sljy::gtk::RunApplication(argc, argv); }
