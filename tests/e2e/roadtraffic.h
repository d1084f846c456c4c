#pragma once
// Reading the road's card traffic: the galvo lines each head's buffer took, with the laser
// state and the platform's position when they came, and the drawing's holes to hold them to.

#include "tests/e2e/roadfixture.h"

#include <QPointF>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

QPointF turned(const QPointF& p, double degrees);

// A hole or contour of the drawing: a circle (radius) or an axis-parallel square (half side).
struct Hole {
    bool circle = true;
    QPointF centre;
    double size = 0;
    // Distance of a point to the outline once the drawing is turned about the origin by
    // `turn` degrees and moved by `move`.
    double distanceToOutline(const QPointF& p, double turn, const QPointF& move) const;
    double distanceToCentre(const QPointF& p, double turn, const QPointF& move) const;
};

// The layer the drawing's entity centred at p is on; -1 when there is none.
int layerOfEntityAt(const QPointF& p);

// A point one buffer's lines marked with the laser on.
struct Mark {
    std::string text;    // the line that marked it
    QPointF galvo;       // in the head's field (the machine's, for a motion buffer)
    bool centre = false; // the centre of an arc marked with the laser on, not a point on it
    double stageX = 0, stageY = 0;
    QPointF from; // where the line began
};

struct GalvoRun {
    std::vector<Mark> marks;
    int laserOnWords = 0;
};

// The lines of galvo buffer h (1 or 2) of a card, packets and buffer-addressed lines, read in
// order with the laser state the on and off words set. An arc also gives its centre.
GalvoRun galvoRun(const std::vector<CardLine>& lines, int card, int h, long long fromSeq = 0);
// The same for any buffer: motion buffer 1 switches the laser with the first head's words.
GalvoRun bufferRun(const std::vector<CardLine>& lines, int card, ov::peer::CardStage::Buffer buffer,
                   long long fromSeq = 0);

// Laser-on words (in packets or direct) a card received after a sequence number.
std::vector<std::string> laserOnAfter(const std::vector<CardLine>& lines, int card, long long seq);

// The last line of a card that starts with prefix; empty when none.
std::string lastOf(const std::vector<CardLine>& lines, int card, const std::string& prefix);

// Card 1's output word went up with the end bit and down again.
bool endPulse(const std::vector<CardLine>& lines);

// A PLC word text ("C900": low byte first) as the register's value, and the k-th word text of
// a code in the reader's hex form.
uint16_t plcWord(const std::string& text);
std::string hexWord(const std::string& code, int k);

} // namespace e2e
