#pragma once
// The ui widgets.
#include "ui/UIButton.h"
#include "ui/UIHelper.h"
#include "ui/UIImageView.h"
#include "ui/UILayout.h"
#include "ui/UILayoutComponent.h"
#include "ui/UISlider.h"
#include "ui/UIText.h"
#include "ui/UIWidget.h"
