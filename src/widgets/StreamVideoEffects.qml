import QtQuick
import Velmora.Features

// Applies a camera's image settings to the item it wraps: colour filter, then mirroring, then a clockwise quarter
// turn rotation, all about the centre of this box. Only painting changes: the child keeps this box's layout (a
// quarter turn of a wide picture paints it rotated inside the same box), and pointer positions go through the same
// transforms. The child is given as the content of this item:
//     StreamVideoEffects { brightness: s.brightness; VideoOutput { anchors.fill: parent } }
Item {
    id: root

    property int rotationQuarterTurns: 0
    property bool flipHorizontal: false
    property bool flipVertical: false
    property real brightness: 1
    property real contrast: 1
    property real saturation: 1

    default property alias content: holder.data

    StreamVideoEffectParameters {
        id: parameters
        rotationQuarterTurns: root.rotationQuarterTurns
        flipHorizontal: root.flipHorizontal
        flipVertical: root.flipVertical
        brightness: root.brightness
        contrast: root.contrast
        saturation: root.saturation
    }

    Item {
        id: transformed
        anchors.fill: parent
        // Qt Quick applies the list in order: mirror first, then rotate.
        transform: [
            Scale {
                origin.x: transformed.width / 2
                origin.y: transformed.height / 2
                xScale: parameters.xScale
                yScale: parameters.yScale
            },
            Rotation {
                origin.x: transformed.width / 2
                origin.y: transformed.height / 2
                angle: parameters.rotationDegrees
            }
        ]

        Item {
            id: holder
            objectName: "effectsContent"
            anchors.fill: parent
        }

        // The picture is held as a layer of its own only while a filter applies.
        ShaderEffectSource {
            id: filterSource
            sourceItem: filter.visible ? holder : null
            hideSource: filter.visible
            visible: false
        }

        ShaderEffect {
            id: filter
            objectName: "colorFilter"
            anchors.fill: parent
            visible: !parameters.colorIdentity
            property variant source: filterSource
            property matrix4x4 colorMatrix: parameters.colorMatrix
            property vector4d colorOffset: parameters.colorOffset
            fragmentShader: "qrc:/Velmora/Features/shaders/stream_video_effects.frag.qsb"
        }
    }
}
