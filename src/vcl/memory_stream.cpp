// Reading and writing the memory block.
#include "vcl/memory_stream.h"

#include <algorithm>

namespace vcl {

void TMemoryStream::Write(std::string_view bytes) {
  if (position_ > data_.size()) data_.resize(position_);
  const std::size_t overlap = std::min(bytes.size(), data_.size() - position_);
  data_.replace(position_, overlap, bytes);
  position_ += bytes.size();
}

bool TMemoryStream::CopyFrom(TMemoryStream& source, std::size_t count) {
  if (source.position_ > source.data_.size() || source.data_.size() - source.position_ < count) return false;
  Write(std::string_view(source.data_).substr(source.position_, count));
  source.position_ += count;
  return true;
}

}  // namespace vcl
