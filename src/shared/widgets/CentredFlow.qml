import QtQuick

// A Flow whose rows are centred: Flow has no centring of its own, so each row is inset by half the width the
// widest row leaves free.
Flow {
    id: root
    spacing: 10
    leftPadding: Math.max(0, (width - rowWidth) / 2)
    property real rowWidth: {
        let widest = 0
        let row = 0
        for (let i = 0; i < visibleChildren.length; ++i) {
            const child = visibleChildren[i]
            if (child.implicitWidth <= 0) // a Repeater, or an item with nothing to show
                continue
            const next = row === 0 ? child.implicitWidth : row + spacing + child.implicitWidth
            if (next > width && row > 0) {
                widest = Math.max(widest, row)
                row = child.implicitWidth
            } else {
                row = next
            }
        }
        return Math.max(widest, row)
    }
}
