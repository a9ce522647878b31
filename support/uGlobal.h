// Application-wide constants and the default output folder.
#pragma once

#include <QString>

inline constexpr const char* AppTitle = "Varnholt Trimbrook";
inline constexpr const char* AppCompany = "Varnholt";
inline constexpr const char* AppVersion = "1.0";
inline constexpr const char* AppVendor = "Varnholt";
// The reserved .example domain stands in until real addresses exist.
inline constexpr const char* AppHomePage = "https://www.varnholt.example/";
inline constexpr const char* AppProductPage = "https://www.varnholt.example/trimbrook/";
inline constexpr const char* AppSupportEmail = "support@varnholt.example";
inline constexpr const char* AppCustomText = "";
// The settings key under HKEY_CURRENT_USER on Windows. QSettings derives the
// same key from the organisation and application names below.
inline constexpr const char* AppRegKey = "Software\\Varnholt\\Trimbrook\\";
inline constexpr const char* AppSettingsOrganization = "Varnholt";
inline constexpr const char* AppSettingsApplication = "Trimbrook";
inline constexpr const char* RegValueOutputDir = "OutputDir";
inline constexpr const char* RegValueIncludeID3 = "IncludeID3";

// The per-user default output folder, ending in the folder separator.
// Empty until InitGlobals() has run.
extern QString DefaultOutputDir;

// The default output folder below the per-user data folder DataDir: the
// company and product levels, ending in the separator. An empty DataDir gives
// the relative path Varnholt/Varnholt Trimbrook/.
QString DefaultOutputDirBelow(const QString& DataDir);

// Builds DefaultOutputDir below the per-user data folder and creates it.
// Runs once at program start, before the main window; a folder that cannot be
// created is not reported.
void InitGlobals();
