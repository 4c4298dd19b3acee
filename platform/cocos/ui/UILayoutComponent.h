#pragma once
#include <string>

#include "2d/Component.h"
#include "math/Vec2.h"

namespace cocos2d {
class Node;
}

namespace cocos2d::ui {

// Where a node sits and how large it is relative to its parent's content size. Scene files give
// it through <Layout>; Helper::doLayout applies it again after the parent changes size.
// Percentages are fractions (0.5 = half the parent).
class LayoutComponent : public Component {
public:
    enum class HorizontalEdge { None, Left, Right, Center };
    enum class VerticalEdge { None, Bottom, Top, Center };

    static const std::string COMPONENT_NAME;

    static LayoutComponent* create();
    // The node's component, added when missing.
    static LayoutComponent* bindLayoutComponent(Node* node);
    bool init() override;

    void setHorizontalEdge(HorizontalEdge edge) { _horizontalEdge = edge; }
    HorizontalEdge getHorizontalEdge() const { return _horizontalEdge; }
    void setVerticalEdge(VerticalEdge edge) { _verticalEdge = edge; }
    VerticalEdge getVerticalEdge() const { return _verticalEdge; }
    void setLeftMargin(float margin) { _leftMargin = margin; }
    float getLeftMargin() const { return _leftMargin; }
    void setRightMargin(float margin) { _rightMargin = margin; }
    float getRightMargin() const { return _rightMargin; }
    void setTopMargin(float margin) { _topMargin = margin; }
    float getTopMargin() const { return _topMargin; }
    void setBottomMargin(float margin) { _bottomMargin = margin; }
    float getBottomMargin() const { return _bottomMargin; }

    // Used on an axis whose edge is None.
    void setPositionPercent(const Vec2& percent) { _percentPosition = percent; _usingPercentPosition = true; }
    const Vec2& getPositionPercent() const { return _percentPosition; }
    void setPositionPercentEnabled(bool enabled) { _usingPercentPosition = enabled; }
    bool isPositionPercentEnabled() const { return _usingPercentPosition; }
    void setSizePercent(const Vec2& percent) { _percentSize = percent; _usingPercentSize = true; }
    const Vec2& getSizePercent() const { return _percentSize; }
    void setSizePercentEnabled(bool enabled) { _usingPercentSize = enabled; }
    bool isSizePercentEnabled() const { return _usingPercentSize; }
    // Stretching spans the axis between its two margins; it wins over a percent size.
    void setStretchWidthEnabled(bool enabled) { _stretchWidth = enabled; }
    bool isStretchWidthEnabled() const { return _stretchWidth; }
    void setStretchHeightEnabled(bool enabled) { _stretchHeight = enabled; }
    bool isStretchHeightEnabled() const { return _stretchHeight; }

    // Recomputes the owner's size, then its position, from its parent's content size.
    void refreshLayout();

protected:
    LayoutComponent() = default;

    HorizontalEdge _horizontalEdge = HorizontalEdge::None;
    VerticalEdge _verticalEdge = VerticalEdge::None;
    float _leftMargin = 0, _rightMargin = 0, _topMargin = 0, _bottomMargin = 0;
    Vec2 _percentPosition;
    bool _usingPercentPosition = false;
    Vec2 _percentSize;
    bool _usingPercentSize = false;
    bool _stretchWidth = false;
    bool _stretchHeight = false;
};

} // namespace cocos2d::ui
