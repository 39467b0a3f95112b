#pragma once

#include <QString>

// The way the library and the engine show an alert: the UI kit's alert
// service implements it and installs itself at launch. Without one installed
// the alert is logged only.
class BWAlertPresenter
{
public:
    virtual ~BWAlertPresenter() = default;
    // A message with its informative text and one OK button.
    virtual void showAlert(const QString &message, const QString &informative) = 0;
};

// Installs the presenter (null removes it).
void SetAlertPresenter(BWAlertPresenter *presenter);

// Shows the alert through the installed presenter.
void ShowAlert(const QString &message, const QString &informative);
