// The screen behind a panel, blurred a little more with every pass.
#ifdef GL_ES
precision mediump float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main() {
    // About two pixels of a 1366 x 768 screen.
    vec2 step = vec2(2.0 / 1366.0, 2.0 / 768.0);
    vec4 sum = texture2D(CC_Texture0, v_texCoord) * 0.2;
    sum += texture2D(CC_Texture0, v_texCoord + vec2(step.x, 0.0)) * 0.2;
    sum += texture2D(CC_Texture0, v_texCoord - vec2(step.x, 0.0)) * 0.2;
    sum += texture2D(CC_Texture0, v_texCoord + vec2(0.0, step.y)) * 0.2;
    sum += texture2D(CC_Texture0, v_texCoord - vec2(0.0, step.y)) * 0.2;
    gl_FragColor = v_fragmentColor * sum;
}
