#include "runsettings.h"

RunSettings RUN;

void resetRunSettings() {
    RUN = RunSettings{};
}
