// Placeholder until the progress window lands.
#include "installer/Unt_Pb.h"

struct TPbFrm::Impl {};
TPbFrm::TPbFrm() = default;
TPbFrm::~TPbFrm() = default;
void TPbFrm::Show() {}
void TPbFrm::SetRange(int total) { Total = total; }
void TPbFrm::SetStep(const std::string&, int) {}
HWND__* TPbFrm::Handle() const { return nullptr; }
