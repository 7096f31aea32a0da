// Every text that the installer shows, logs or sends as a fixed part of a message. Code page 936 in
// the program (the build sets the execution character set).
#pragma once

namespace msg {

static_assert(sizeof("补") == 3, "build with -finput-charset=UTF-8 and a code-page-936 execution character set");

// Start-up and closing message.
inline constexpr char kAlreadyRunning[] = "补丁程序已经运行!";
inline constexpr char kWarningCaption[] = "警告";
inline constexpr char kPromptCaption[] = "提示";
inline constexpr char kPatchSuccess[] = "补丁安装成功！";
inline constexpr char kTemplateSuccess[] = "模板安装成功！";
inline constexpr char kFileMissingPrefix[] = "文件";      // + package path +
inline constexpr char kFileMissingSuffix[] = "不存在!";

// Host coordination.
inline constexpr char kAskEndPrograms[] = "正在运行财税相关程序，是否终止相关程序并继续更新税务模板？";
inline constexpr char kRefusedAnswer[] = "dd";
inline constexpr char kNotInstalled[] = "没有安装Morvane税务软件！";
inline constexpr char kRegionPrefix[] = "当前系统使用的是【";   // + AppAreaName +
inline constexpr char kRegionMiddle[] = "】地区模板,不能更新【";  // + region name +
inline constexpr char kRegionSuffix[] = "】地区模板!";

// Manifest errors: kManifestError + one of the details below.
inline constexpr char kManifestError[] = "补丁包清单错误：";
inline constexpr char kTrailerTooLong[] = "清单长度";           // + L + kTrailerBeyond + size + kTrailerMinus8
inline constexpr char kTrailerBeyond[] = "超出补丁包长度";
inline constexpr char kTrailerMinus8[] = "减8";
inline constexpr char kXmlInvalid[] = "清单不是有效的XML：";   // + parser's reason
inline constexpr char kXmlEncoding[] = "不支持的清单编码：";    // + declared encoding
inline constexpr char kMissingElement[] = "缺少元素";            // + element name
inline constexpr char kElementPrefix[] = "元素";                // + element name +
inline constexpr char kMissingAttribute[] = "缺少属性";          // + attribute name
inline constexpr char kAttributePrefix[] = "的属性";             // + attribute name +
inline constexpr char kNotANumber[] = "不是32位整数：";          // + value
inline constexpr char kEmptyValue[] = "为空";
inline constexpr char kNegativeValue[] = "为负数：";             // + value
inline constexpr char kSegmentPrefix[] = "文件";                 // + name +
inline constexpr char kSegmentOutside[] = "的数据段超出补丁包：位置";  // + position + kSegmentSize + size + kSegmentTotal + package size
inline constexpr char kSegmentSize[] = "，长度";
inline constexpr char kSegmentTotal[] = "，补丁包长度";
inline constexpr char kSegmentEmpty[] = "的数据段长度为0";   // kSegmentPrefix + name + this

// File deployment.
inline constexpr char kFailedSuffix[] = "失败！";

// Database connections and version check.
inline constexpr char kTemplateVersionPrefix[] = "您选择的地区模板(V";
inline constexpr char kPatchVersionPrefix[] = "您选择的全局补丁(V";
inline constexpr char kVersionEmptySuffix[] = ")与软件版本不一致，请重新选择！";
inline constexpr char kVersionSoftware[] = ")与软件(V";
inline constexpr char kVersionDiffersSuffix[] = ")版本不一致，请重新选择！";
inline constexpr char kReadVersionFailed[] = "获得系统版本信息失败:";
inline constexpr char kAccountListFailed[] = "获得账套信息失败:";
inline constexpr char kConnectAccountPrefix[] = "连接帐套:";   // + catalog +
inline constexpr char kConnectAccountFailed[] = "失败,";       // + message

// SQL script runner.
inline constexpr char kAccountStepPrefix[] = "   正在更新账套“[";  // + id +
inline constexpr char kAccountStepMiddle[] = "]";                 // + name +
inline constexpr char kAccountStepSuffix[] = "”的结构,请稍候...";
inline constexpr char kBatchOpen[] = "【";
inline constexpr char kBatchClose[] = "】";

// Template data update.
inline constexpr char kConnectSystemFailed[] = "连接税务管理帐套失败";
inline constexpr char kTemplateStep[] = "   正在更新模板数据,请稍候...";
inline constexpr char kStructureMismatch[] = "业务表结构与模板表结构不一致！";
inline constexpr char kColumnMissingPrefix[] = "ACC_SYSTEM..";
inline constexpr char kColumnMissingSuffix[] = "  不存在";

// Progress window.
inline constexpr char kProgressInitial[] = "   正在更新第N个文件，共有10文件需要更新！";
inline constexpr char kProgressFilePrefix[] = "  正在更新第";
inline constexpr char kProgressFileMiddle[] = "个文件,共有";
inline constexpr char kProgressFileSuffix[] = "个文件.";

}  // namespace msg
