// OVMarkNotice <title> <text>: the crash notice. The crashing program cannot show a box
// itself (it is inside a signal handler), so it starts this beside it and ends.
#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QMessageBox box(QMessageBox::Critical, args.value(1), args.value(2), QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return 0;
}
