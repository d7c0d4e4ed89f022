#include "common/version.h"

namespace qm03 {

std::string_view programVersion() { return QM03_PROGRAM_VERSION; }

}  // namespace qm03
