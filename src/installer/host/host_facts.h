// What the installer relies on of the installed host application: registry keys and values, program
// files, the close request, folders and files it writes, and the databases' catalogs, tables and columns.
#pragma once

namespace host {

// Registry (all under HKEY_LOCAL_MACHINE; every value is a string value).
inline constexpr char kFixedKey[] = "SOFTWARE\\Morvane\\MVRVS_QEB_TAX";
inline constexpr char kMainHandle[] = "MainHandle";          // fixed key: tax client's window, decimal
inline constexpr char kNoInstallPatchs[] = "NoInstallPatchs";  // product key: quiet mode
inline constexpr char kAppAreaName[] = "AppAreaName";        // product key: installed region
inline constexpr char kAreaPT[] = "AreaPT";                  // product key: last template package
inline constexpr char kAllPT[] = "ALLPT";                    // product key: last patch package
inline constexpr char kPath[] = "Path";                      // product key: patch-list folder; installation key: base folder
inline constexpr char kIsGreen[] = "ISGreen";                // installation key: "1" = green installation

// Host programs, matched without regard to case.
inline constexpr char kMainClient[] = "MVWin.exe";
inline constexpr char kTaxMainModule[] = "Lortmain.exe";
inline constexpr char kTaxConsole[] = "LMConsole.exe";
inline constexpr char kTaxClient[] = "MVTax.exe";
inline constexpr char kManager[] = "RVSManager_HY.exe";
// Upper-cased file names that deployment compares with.
inline constexpr char kMainClientUpper[] = "MVWIN.EXE";
inline constexpr char kTaxMainModuleUpper[] = "LORTMAIN.EXE";
inline constexpr char kMainClientGreenUpper[] = "MVWIN_GREEN.EXE";
inline constexpr char kTaxMainModuleGreenUpper[] = "LORTMAIN_GREEN.EXE";
inline constexpr char kManagerUpper[] = "RVSMANAGER_HY.EXE";
inline constexpr char kManagerInRunList[] = "\\RVSMANAGER_HY.EXE";

// Close request to the tax client's main window: WM_USER + 6030, wParam 0, lParam 0.
inline constexpr unsigned kCloseRequest = 0x0400 + 6030;

// Files and folders that the installer writes into the host's folders.
inline constexpr char kArchiverFile[] = "RVC_Compress.MV";
inline constexpr char kSegmentSuffix[] = ".MV";
inline constexpr char kPatchScriptFolder[] = "TaxPt\\";
inline constexpr char kTemplateFolder[] = "PTData\\";  // + package name + "\"
inline constexpr char kScriptIndexFile[] = "TaxPtIdx.ini";
inline constexpr char kPatchListFile[] = "\\PtLst.txt";
inline constexpr char kTemplateDataSuffix[] = ".CDS";

// SQL Server instances and databases.
inline constexpr char kDefaultServer[] = ".";
inline constexpr char kNamedServer[] = ".\\QxSrvDB";
inline constexpr char kSystemCatalog[] = "Acc_System";
inline constexpr char kAccountCatalogPrefix[] = "Acc_";
inline constexpr char kAccountIdColumn[] = "CACC_ID";
inline constexpr char kAccountNameColumn[] = "CACC_NAME";
inline constexpr char kDbVersionColumn[] = "DBVersion";
inline constexpr char kSoftVersionColumn[] = "SoftVersion";
inline constexpr char kRegionColumn[] = "cID";
inline constexpr char kAreaColumn[] = "DQID";
// Tables and further columns.
inline constexpr char kVersionTable[] = "ST_Version";            // system catalog: DBVersion, SoftVersion
inline constexpr char kAccountTable[] = "ST_ACCOUNT";            // system catalog: one row per account set
inline constexpr char kProductTypeColumn[] = "cProductType";     // ST_ACCOUNT
inline constexpr char kAccountVersionColumn[] = "FVersion";      // ST_ACCOUNT
inline constexpr char kUpdateTable[] = "ST_UPDATETAB";           // system catalog: replaced template tables
inline constexpr char kUpdateTableColumn[] = "TAB_NAME";         // ST_UPDATETAB
inline constexpr char kDatabaseList[] = "master.dbo.sysdatabases";  // column name
inline constexpr char kAccountDatabasePrefix[] = "ACC_";         // + CACC_ID, as sysdatabases lists it
inline constexpr char kAccountInfoTable[] = "BT_ZTINFO";         // account-set catalog
inline constexpr char kUpdateFlagColumn[] = "bUpdate";           // BT_ZTINFO, varchar(1)
inline constexpr char kRegionTable[] = "ST_DQ";                  // account-set catalog: cID, its region code

}  // namespace host
