#pragma once

#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <cstdint>
#include <optional>

// What the library asks of the application: settings and actions that only the
// application knows. The application shell implements it and hands its instance
// to the library kernel (BWKernel::setAppDelegate) at launch.
class BWAppDelegate
{
public:
    virtual ~BWAppDelegate() = default;

    // The user's distance unit code (0 to 11); none when the application keeps
    // no such setting.
    virtual std::optional<int32_t> currentDistanceUnit() const = 0;

    // The name of the user's default text font; none when the application keeps
    // no such setting (the library's own default font then serves).
    virtual std::optional<QString> defaultFontName() const { return std::nullopt; }

    // The one language spelling is checked in (a dictionary tag such as
    // "en_US"); none to check in every language the user reads.
    virtual std::optional<QString> singleSpellingLanguage() const { return std::nullopt; }

    // Opens the application's ordinary help; called when the user asks for help
    // on a particular control. An application without help does nothing.
    virtual void showNonContextualHelp() {}

    // The application's user defaults, every key, from which the library's
    // preferences store takes its values when it finds no preferences file of
    // its own; empty for an application that keeps none.
    virtual QVariantMap userDefaults() const { return {}; }
    // Removes the keys from the user defaults: the store has written their
    // values into its own file, where they now live.
    virtual void removeUserDefaults(const QStringList &) {}

    // Records a file the user opened or saved among the recent documents the
    // application offers again; an application that keeps none ignores it.
    virtual void noteNewRecentDocument(const QUrl &) {}

    // The description the about box shows; none for the library's own.
    virtual std::optional<QString> aboutString() const { return std::nullopt; }
};
