#pragma once
// Holder of non-modal notices that close themselves and replace each other: at most one
// notice of a holder is open at a time. Used on the GUI thread only.

#include <QMessageBox>
#include <QPointer>
#include <QString>

#include <memory>

class KMessageBox : public QMessageBox {
    Q_OBJECT
public:
    explicit KMessageBox(QWidget* parent = nullptr);
    ~KMessageBox() override;

    void showInformation(const QString& text, int ms);
    void showWarning(const QString& text);
    void showWarning(const QString& text, int ms);
    void showWarningWithTitle(const QString& title, const QString& text);

    // The notice shown last (nullptr when none).
    QMessageBox* current() const { return m_current.get(); }
    // Drops the current notice; called at teardown before the application object goes.
    void release();

public slots:
    bool messageFilter(QString s);

private:
    void showNotice(QMessageBox::Icon icon, const QString& title, const QString& text, int ms);

    std::shared_ptr<QMessageBox> m_current;
};
