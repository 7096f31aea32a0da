// The main window's form resource: restores the embedded file component with its carried bytes.
#pragma once

#include <memory>

#include "save_object/SaveObjectUnit.h"

// Reads the form resource linked into the program and creates svbjct1 from it, with `owner` as its
// owner. Raises vcl::Exception when the resource is missing or damaged.
std::unique_ptr<TSaveObject> ReadMainFormResource(void* owner);
