// The main window object: its creation from the form resource and the run-state objects.
#include "installer/Unt_Main.h"
#include "installer/main_form.h"

TfrmMain* frmMain = nullptr;

TfrmMain::TfrmMain() {
  svbjct1 = ReadMainFormResource(this);
  FormCreate();
}

TfrmMain::~TfrmMain() { FormDestroy(); }

void TfrmMain::FormCreate() {
  RunList = std::make_unique<vcl::TStringList>();
  ScriptsBeforeIndex = std::make_unique<vcl::TStringList>();
  ScriptsAfterIndex = std::make_unique<vcl::TStringList>();
  PackageStream = std::make_unique<vcl::TMemoryStream>();
  KeyFolders = std::make_unique<vcl::TStringList>();
  KeyRegKeys = std::make_unique<vcl::TStringList>();
  AccountQuery = std::make_unique<db::TADOQuery>();
  DBConnection = std::make_unique<db::TADOConnection>();
}

void TfrmMain::FormDestroy() {
  RunList.reset();
  ScriptsBeforeIndex.reset();
  ScriptsAfterIndex.reset();
  KeyFolders.reset();
  KeyRegKeys.reset();
  PackageStream.reset();
  AccountQuery.reset();
  DBConnection.reset();
}
