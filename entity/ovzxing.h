#pragma once

// Barcode and 2-D code outlines: the symbol's bit matrix (from zxing-cpp) drawn cell by cell
// and fitted into a target rectangle.

#include <QObject>
#include <QPainterPath>
#include <QRectF>
#include <QString>

struct KBarcodeOptions {
    int moduleStyle = 0; // 0 merged squares, 1 dots, 2 circular dots, 3 square dots
    double dotSize = 1.0;
    int moduleScale = 1;
    bool invert = false;
    int quietZone = 0; // counts only with invert
    bool blankArea = false;
    int blankWidth = 0;
    int blankHeight = 0;
    int qrVersion = 0;    // 0: the library chooses
    int maskPattern = -1; // -1: the library chooses
    int eccLevel = -1;    // -1: the library's default
};

class OVzxing : public QObject {
    Q_OBJECT
public:
    static OVzxing* ins();

    // An empty path and a message in *error when the code cannot be made (unknown format, empty
    // or unfit text, a target that is not a finite positive rectangle). A matrix without a
    // drawable cell gives an empty path and no message.
    QPainterPath createPath(const QString& text, const QString& format, const QRectF& rect,
                            const KBarcodeOptions& options, const QString& charset, QString* error = nullptr) const;
    bool isValid(const QString& text, const QString& format, int qrVersion, const QString& charset) const;
};
