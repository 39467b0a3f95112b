#pragma once

#include <QDialog>

// The maker's addresses that the shared services name.
inline constexpr char kMakerWebSite[] = "https://harrowfen.example/";
inline constexpr char kMakerSupportAddress[] = "support@harrowfen.example";

// The about box: the application's name, its version and build, its copyright
// and description, and links to the maker's web site and the licence. One is
// shown at a time; closing it frees it.
class BWAboutController : public QDialog
{
    Q_OBJECT

public:
    // Shows the about box with the description, made and centred when none is
    // shown, and brings it to the front.
    static void introduceWenlowApp(const QString &description);
    // The about box shown, or none.
    static BWAboutController *shownWindow();

    // "Wenlow Quilo": the maker's name and the application's.
    static QString applicationDisplayName();
    // "<version> (<build>)": the build is the application's "HFBuild"
    // property, else its version.
    static QString versionText();

private:
    explicit BWAboutController(const QString &description);
};
