// Streaming procedures of the data object.
#include "save_object/SaveObjectUnit.h"

void TPXNDataObject::ReadData(std::string_view stored) { store_.Assign(std::string(stored)); }

std::string TPXNDataObject::WriteData() const { return std::string(store_.Bytes()); }
