// The main window's form resource: restores the embedded file component with its carried bytes.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "save_object/SaveObjectUnit.h"

// Reads the form resource linked into the program and creates svbjct1 from it, with `owner` as its
// owner. Raises vcl::Exception when the resource is missing or damaged.
std::unique_ptr<TSaveObject> ReadMainFormResource(void* owner);

// Reads the form stream of frmMain and creates svbjct1 from its record; the designer controls are
// passed over. vcl::EReadError when the stream is damaged or holds no svbjct1.
std::unique_ptr<TSaveObject> ReadMainForm(std::string_view stream, void* owner);

// The form stream of frmMain (class TfrmMain): the designer controls of its dialog layout and
// `svbjct1` with the given component's bytes and fields.
std::string WriteMainForm(const TSaveObject& svbjct1);

// Name of the form resource (RCDATA) in the program image.
inline constexpr char kMainFormResourceName[] = "TFRMMAIN";
