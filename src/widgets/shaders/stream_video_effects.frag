#version 440
// The image settings' colour filter: a 4 x 4 matrix plus an offset on straight RGBA in 0..1.
// Qt Quick textures are premultiplied, so the colour is unpremultiplied first; otherwise the offset would light up
// transparent edges (rounded corners) of the child.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    mat4 colorMatrix;
    vec4 colorOffset;
};

layout(binding = 1) uniform sampler2D source;

void main()
{
    vec4 p = texture(source, qt_TexCoord0);
    vec4 straight = p.a > 0.0 ? vec4(p.rgb / p.a, p.a) : vec4(0.0);
    vec4 filtered = clamp(colorMatrix * straight + colorOffset, 0.0, 1.0);
    fragColor = vec4(filtered.rgb * filtered.a, filtered.a) * qt_Opacity;
}
