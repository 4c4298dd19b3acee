// The map's marks, drawn small, spread over their neighbours so that they glow.
#ifdef GL_ES
precision mediump float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main() {
    // One texel of the quarter-size canvas (341 x 192).
    vec2 texel = vec2(1.0 / 341.0, 1.0 / 192.0);
    vec4 sum = texture2D(CC_Texture0, v_texCoord) * 4.0;
    sum += texture2D(CC_Texture0, v_texCoord + vec2(texel.x, 0.0)) * 2.0;
    sum += texture2D(CC_Texture0, v_texCoord - vec2(texel.x, 0.0)) * 2.0;
    sum += texture2D(CC_Texture0, v_texCoord + vec2(0.0, texel.y)) * 2.0;
    sum += texture2D(CC_Texture0, v_texCoord - vec2(0.0, texel.y)) * 2.0;
    sum += texture2D(CC_Texture0, v_texCoord + texel);
    sum += texture2D(CC_Texture0, v_texCoord - texel);
    sum += texture2D(CC_Texture0, v_texCoord + vec2(texel.x, -texel.y));
    sum += texture2D(CC_Texture0, v_texCoord + vec2(-texel.x, texel.y));
    gl_FragColor = v_fragmentColor * (sum / 16.0);
}
