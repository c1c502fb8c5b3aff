// The KernelInformation class: the driver's identity as the host asks for it.
#pragma once

#include <string>

#include "qvs/hart/comps.hpp"

namespace qvsmrw {

qvs::hart::Ref<qvs::hart::IKernelInformation> NewKernelInformation();

// Full path of the file this code was loaded from (the library, or a program that links the
// driver's core statically), as an absolute path.
std::string LoadedFilePath();

// The folder of LoadedFilePath(), without a trailing separator.
std::string LoadedFileFolder();

}  // namespace qvsmrw
