#include "modPESTCMD.h"

#include <string>
#include <string_view>

#include "caterror.h"

namespace PESTCOUPLING {

namespace {
// The PEST file exchange is not part of this build yet: every request says
// so and fails, so that no PEST run takes missing files for written ones.
void notAvailable(std::string_view routine, int32_t& status) {
    ERRORLOGMOD::OUTMESS("PEST coupling: " + std::string(routine) + " is not available in this version");
    status = 1;
    CATERR(routine);
}
}  // namespace

void READVALFILE(int32_t& status) {
    notAvailable("readvalfile", status);
}
void WRITEPCFILE(int32_t& status) {
    notAvailable("writepcfile", status);
}
void WRITEMODRES(int32_t& status) {
    notAvailable("writemodres", status);
}
void WRITEPTFILE(bool /*initialised*/, int32_t& status) {
    notAvailable("writeptfile", status);
}
void WRITEMODBATCH(int32_t& status) {
    notAvailable("writemodbatch", status);
}

}  // namespace PESTCOUPLING
