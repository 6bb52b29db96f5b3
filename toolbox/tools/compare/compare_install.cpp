#include "compare_install.h"

namespace COMPARE {

void install() {}

}  // namespace COMPARE
