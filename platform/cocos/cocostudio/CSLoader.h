#pragma once
// Loads scene files. The scene files keep their ".csb" names but hold our own XML:
//
//   <Scene version="1">                 one root <Node>, at most one <Timeline>
//     <Node class="..." .../>
//     <Timeline .../>
//   </Scene>
//
// <Node> attributes, every one optional but `class`:
//   class          Node, Layer, Sprite, ImageView, Text, Button or Panel (a ui::Layout)
//   name, tag      tag defaults to -1
//   actionTag      kept in the node's ComExtensionData
//   pos            "XxY" ("0x-90" works)          size     "WxH", the content size
//   anchor         "XxY", default the class's     scale    "S" or "SXxSY"
//   rotation       degrees, clockwise             skew     "XxY" degrees
//   z              local z order; equal z keeps document order
//   visible, cascadeColor, cascadeOpacity, flipX, flipY    "true" or "false"
//   opacity        0..255                          color    "RRGGBB"
//   customClass    built by the reader registered as customClass + "Reader" (registReaderObject);
//                  an unregistered class is logged and built as its plain class
// By class:
//   Sprite         image, blend (additive, alpha, premultiplied, disable), plist
//   ImageView      image, plist
//   Text           text, font (".ttf" file or system font), fontSize, textColor "RRGGBBAA",
//                  areaSize "WxH", hAlign (Left, Center, Right), localized
//   Button         normal, pressed, disabled, title, font, fontSize, titleColor "RRGGBB",
//                  localized, plist
//   Panel          bgColor "RRGGBBAA" (a solid background), clip
//   every widget   touch, enabled, callback, callbackType (Click, Touch, Event; default Click)
// Pictures name files, unless the node has `plist`: then they are frame names of that atlas,
// which is added to the shared sprite-frame cache first. `localized="true"` replaces the text or
// title by the current localization manager's string for it. `callback` asks the nearest
// custom-class node above that is a WidgetCallBackHandlerProtocol for the listener.
//
// Children of <Node>: nested <Node>s; at most one <Custom> (its text, trimmed, is the
// ComExtensionData custom property); at most one
//   <Layout hEdge="None|Left|Right|Center" vEdge="None|Bottom|Top|Center" left right top bottom
//           percentPos="XxY" percentSize="WxH" stretchWidth stretchHeight/>
// (percentages are fractions of the parent's content size; percentPos serves an axis whose edge
// is None; ui::Helper::doLayout applies it).
//
//   <Timeline duration="N" speed="1">     N is the last frame; 60 frames a second at speed 1
//     <Animation name="default" start="0" end="59"/>
//     <Event frame="30" name="startDialog" node="path"/>
//     <Track node="path" property="Position|Scale|Rotation|Opacity|Visible|Color|Image">
//       <Key frame="0" value="..." tween="linear|step"/>
//     </Track>
//   </Timeline>
// Node paths are "/"-separated names below the root ("" is the root). Key values are written
// as the node attribute of the same meaning; Image is "file" or "atlas.plist|frame". A linear
// key interpolates towards the next key, a step key holds until it.
//
// Faults (malformed XML, unknown classes, elements or attributes, bad values, missing pictures)
// are logged with the file, line and element, and loading goes on with what could be read.
// createNode returns null only when the file or its root node cannot be had.
#include <string>

#include "base/Data.h"
#include "base/ObjectFactory.h"
#include "base/EngineSingleton.h"

namespace cocostudio::timeline {
class ActionTimeline;
}

namespace cocos2d {

class Node;

class CSLoader {
public:
    static CSLoader* getInstance();

    // The node tree of a scene file, autoreleased.
    static Node* createNode(const std::string& filename);
    static Node* createNode(const Data& data);
    // The root takes the visible size and its layouts are applied.
    static Node* createNodeWithVisibleSize(const std::string& filename);
    // A fresh timeline of the file (empty when the file has none), autoreleased; null when the
    // file cannot be read.
    static cocostudio::timeline::ActionTimeline* createTimeline(const std::string& filename);
    static cocostudio::timeline::ActionTimeline* createTimeline(const Data& data, const std::string& filename);

    // Registers the reader of a custom class; scene nodes with customClass="C" use "CReader".
    void registReaderObject(const std::string& className, ObjectFactory::Instance ins);

    // Scene files are parsed once for their node tree and their timeline; this forgets them.
    static void clearSceneCache();

private:
    friend class platform::EngineSingleton<CSLoader>;
    CSLoader() = default;
};

} // namespace cocos2d
