#pragma once
// Background colour of the interface, chosen by the operator for the rest of the run
// (never saved).

#include "settings/ksettingsobject.h"

class KStyleWindow : public KSettingsObject {
    Q_OBJECT
    K_SETTING_EX(ov::NotStored, QString, strWindowStyleColor1, setStrWindowStyleColor1, QStringLiteral("#F2F4FC"))
public:
    static KStyleWindow* ins();
    // Tests make their own; the program uses ins().
    explicit KStyleWindow(QObject* parent = nullptr);

    // The icon theme of the tool bars: the desktop's when it has their icons, else "breeze"
    // (installed with the program's packages). Before the interface loads.
    static void chooseIconTheme();
    // A button without its theme icon shows its text instead.
    Q_INVOKABLE bool hasIcon(const QString& name) const;

public slots:
    QString getCurrentWindowStyleColor();
    // Changes the current colour only; the interface keeps its colour.
    void setCurrentWindowStyleColor(QString str);
    void showCurrentColor();
    void openColorDialog();

private:
    QString m_currentColor = QStringLiteral("#F2F4FC");
};
