import QtQuick 2.15
import QtQuick.Controls 2.15

// Drop-down with a caption on its left and a unit on its right. It is at least 80 × 25 and
// as wide as its longest entry needs, so no entry is cut off in any language.
ComboBox {
    id: control

    property alias caption: id_caption
    property alias unit: id_unit

    // Width of the longest entry (and of the shown text, where a caller sets its own).
    readonly property real widestText: {
        var m = id_metrics.advanceWidth(displayText)
        for (var i = 0; i < count; ++i)
            m = Math.max(m, id_metrics.advanceWidth(textAt(i)))
        return Math.ceil(m)
    }

    implicitWidth: Math.max(80, widestText + leftPadding + rightPadding + (indicator ? indicator.width : 0) + 4)
    implicitHeight: 25
    opacity: enabled ? 1 : 0.7

    FontMetrics {
        id: id_metrics
        font: control.font
    }

    Label {
        id: id_caption
        x: -width - 15
        anchors.verticalCenter: parent.verticalCenter
    }

    Label {
        id: id_unit
        x: control.width + 5
        anchors.verticalCenter: parent.verticalCenter
    }
}
