#include "windows/MainWindowLink.h"

MainWindowLink* MainWindow = nullptr;
