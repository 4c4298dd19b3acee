#pragma once
// Glowing marks over the battle map (route previews, tower ranges, sectors of fire). They are
// painted into a texture of a quarter of the screen's resolution, shown scaled back up through
// the bloom shader, so the marks come out soft, at half opacity.
#include <string>
#include <vector>

#include "2d/Node.h"
#include "2d/RenderTexture.h"
#include "base/Types.h"
#include "framework/nodes/NodeExt.h"
#include "framework/services/IntrusivePtr.h"
#include "math/Geometry.h"

namespace cocos2d {

class DrawNode;

class Highlighter : public Node, public NodeExt {
public:
    Highlighter() = default;
    static IntrusivePtr<Highlighter> create();

    bool init() override;
    void onEnter() override;
    // The texture's sprite is not a child: the opacity is handed to it here.
    void updateDisplayedOpacity(GLubyte parentOpacity) override;

    // Erases every mark; before the first drawing there is nothing to erase.
    void clear(const Color4F& color);
    // The marks add to what the texture holds already.
    void drawPolyline(const std::vector<Vec2>& points, float width, const Color4F& color);
    void drawCircles(const std::vector<Vec2>& points, float radius, const Color4F& color);
    // Direction and span in degrees.
    void drawSector(const Vec2& centre, float radius, float direction, float span, const Color4F& color);

    // Null before the first drawing.
    RenderTexture* getRenderTexture() const { return _renderTexture; }

    // 4 by default; the battle map draws at full resolution (1). Takes effect with the next canvas.
    void setDownscale(float downscale) { _downscale = downscale; }
    float getDownscale() const { return _downscale; }
    // A fresh, empty canvas on every entry into a scene (the renderer may have been re-created).
    void setRebuildOnEnter(bool rebuild) { _rebuildOnEnter = rebuild; }

private:
    void createRenderTexture();
    void paint(DrawNode* marks);

    Size _canvasSize{1366, 768};
    float _downscale = 4.0f;
    std::string _shaderName;
    IntrusivePtr<RenderTexture> _renderTexture;
    bool _rebuildOnEnter = false;
};

} // namespace cocos2d
