#pragma once
// The locator engine of the recognition kinds circle, contour model and L corner, on the
// locator layer: synthetic model pictures on a 4000 x 4000 canvas, models built from them and
// kept as model files in the folder "vision", and the search of a camera picture with its
// result in a fixed vector of 100 entries (x, y, rotation, scale, reference point count, then
// x and y of up to 47 reference points; entries not written stay 0).
// One lock serialises every call into the locator.

#include "locator/hslocator.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QVector>

#include <atomic>
#include <mutex>

class KAdapterHS {
public:
    static KAdapterHS* ins();
    // The process uses ins(); tests build their own to watch the construction.
    KAdapterHS();

    // Start-up: clears the match quality, applies the locator settings and logs the outcome.
    void applyVisionParameters();
    // Copies the vision view's locator settings into the locator; true when every one was valid
    // (the valid ones are applied all the same).
    bool setLocatorParameters();
    // Shape kind 0 circle (size: radius), 1 cross, 5 line; size 0 is refused.
    void createShapeModel(const QString& fileName, int shapeKind, int size);
    // Orientation 0-3: the corner at the top left, bottom left, bottom right, top right of the square.
    void createLCornerModel(const QString& fileName, int orientation);
    void createImageModel(const QImage& image, const QString& fileName, double originX, double originY,
                          const QRectF& area);
    // Loads the model file `name` of the folder "vision"; a name that is not a bare file name,
    // or a file that does not load, leaves no model (the next search finds nothing).
    bool loadModel(const QString& name);
    // Searches the picture inside the centred window of the given fractions of its size.
    void execute(const QImage& image, double minPercentage, double widthRatio, double heightRatio,
                 QVector<double>& result);
    void setInputImage(const QImage& image);
    void drawShape(int shapeKind, int size);
    void drawLCorner();
    void lockRotation(bool zero);

    float matchQuality() const { return m_matchQuality.load(); }
    HSLocator& locator() { return m_locator; }

private:
    bool setLocatorParametersLocked();
    void setInputImageLocked(const QImage& image);
    void drawShapeLocked(int shapeKind, int size);
    void drawSquare();
    void buildAndSave(const char* modelName, int top, int left, int right, int bottom, double originX, double originY,
                      bool crop, const QString& fileName);

    std::mutex m_mutex;
    HSDatabase m_database;
    HSLocator m_locator;
    HSImage* m_grey = nullptr;
    HSImage* m_line = nullptr;
    HSImage* m_cross = nullptr;
    HSImage* m_circle = nullptr;
    HSImage* m_lCorner = nullptr;
    QImage m_input;      // the picture the locator reads in place
    QByteArray m_packed; // its packed rows, when its own rows are padded
    int m_imageSize = 4000;
    std::atomic<float> m_matchQuality{0.0f};
    bool m_recognizedBefore = true;
    QString m_lastFailedLoad;
};
