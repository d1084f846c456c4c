#pragma once
// The model builder's locator: finds a model made by the model builder and then the straight
// edge of its line tool, placed relative to the model's origin. The result vector holds x, y,
// rotation and scale of the model, then the line's start x, start y, end x and end y, its fit
// quality, match quality, average contrast, angle and the tool's rotation; the line's entries
// stay 0 when no line was found. One lock serialises its calls.

#include "locator/hslocator.h"

#include <QImage>
#include <QPointF>
#include <QString>
#include <QVector>

#include <mutex>

class KModelSearcher {
public:
    struct LineTool {
        double x = 0, y = 0; // offset from the model origin, y up
        float width = 0, height = 0;
        float rotation = 0; // degrees
    };

    static KModelSearcher* ins();
    // The process uses ins(); tests build their own to watch the construction.
    KModelSearcher();

    void search(const QString& modelPath, const QImage& image, double minPercentage, double widthRatio,
                double heightRatio, QVector<double>& result);
    void setLineTool(const QPointF& offset, float width, float height, float rotation);
    LineTool lineTool() const;
    void applyLineTool();
    bool isLineToolUnset() const;
    void setInputImage(const QImage& image);

private:
    void setInputImageLocked(const QImage& image);
    void applyLineToolLocked();

    mutable std::mutex m_mutex;
    HSLocator m_locator;
    HSImage* m_image = nullptr;
    HSDatabase m_database;
    HSLineFinder m_finder;
    LineTool m_tool;
    bool m_lineFoundBefore = true;
    QImage m_input;
    QByteArray m_packed;
    QString m_lastFailedLoad;
};
