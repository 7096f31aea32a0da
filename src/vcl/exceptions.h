// The class library's exception classes that the installer's routines raise, with their messages.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace vcl {

// Base of every platform exception; the message is code-page-936 text.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const noexcept { return message_; }

 private:
  std::string message_;
};

// 'Cannot open file "<name>". <system text>'
class EFOpenError : public Exception {
 public:
  EFOpenError(std::string_view fileName, std::string_view systemText);
};
// 'Cannot create file "<name>". <system text>'
class EFCreateError : public Exception {
 public:
  EFCreateError(std::string_view fileName, std::string_view systemText);
};
// 'Cannot write file "<name>". <system text>'
class EWriteError : public Exception {
 public:
  EWriteError(std::string_view fileName, std::string_view systemText);
};
// 'Unable to write to <name>'
class EIniFileException : public Exception {
 public:
  explicit EIniFileException(std::string_view fileName);
};
// "Invalid data type for '<value>'" or "Failed to set data for '<value>'"
class ERegistryException : public Exception {
 public:
  using Exception::Exception;
  static ERegistryException InvalidType(std::string_view valueName);
  static ERegistryException SetDataFailed(std::string_view valueName);
};
// "'<text>' is not a valid integer value"
class EConvertError : public Exception {
 public:
  using Exception::Exception;
  static EConvertError InvalidInteger(std::string_view text);
};
// A failure of the database layer; the message is the layer's own.
class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
};

// Reads a whole decimal integer the way the class library's StrToInt does (optional sign, digits,
// 32-bit range; leading blanks allowed); raises EConvertError otherwise.
int StrToInt(std::string_view text);

}  // namespace vcl
