/*
 * Turns the scene's cameras into named views, adds a "Perspective" view that frames the model's
 * box, and adds the scene's lights. Cameras and lights find their node by name with a
 * depth-limited search and take that node's global transform, or context.axes when no node
 * matches. addModelView reads context.modelBox, so it frames the model only after the nodes have
 * been imported. Lights likewise read the node layers recorded during that import.
 */
#include "viewsAndLights.h"

#include <cmath>

#include "opennurbs_3dm_view.h"
#include "rhinoSdkView.h"

namespace rhinoimport {

namespace {

// Fixed screen size for every view. Camera views keep the width and take their height from their
// own aspect.
constexpr int kViewWidth = 800;
constexpr int kViewHeight = 600;

// The first match in depth-first order wins, so a repeated node name resolves to the earliest
// node. The depth limit equals kMaxNodeDepth.
const aiNode* findNode(const aiNode* node, const aiString& name, int depth = 0)
{
    if (!node || depth > 256)
        return nullptr;
    if (node->mName == name)
        return node;
    for (unsigned int i = 0; i < node->mNumChildren; ++i)
        if (const aiNode* found = findNode(node->mChildren[i], name, depth + 1))
            return found;
    return nullptr;
}

ON_3dPoint point(const aiVector3D& v) { return ON_3dPoint(v.x, v.y, v.z); }
ON_3dVector vector(const aiVector3D& v) { return ON_3dVector(v.x, v.y, v.z); }

bool finite(const ON_3dVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

void importCameras(ImportContext& context)
{
    const aiScene& scene = context.scene;
    for (unsigned int i = 0; i < scene.mNumCameras; ++i) {
        const aiCamera* camera = scene.mCameras[i];
        if (!camera)
            continue;
        const aiNode* node = findNode(scene.mRootNode, camera->mName);
        const ON_Xform xform = node ? globalTransform(context, node) : context.axes;
        // Camera position and axes are relative to the node, so the node's global transform
        // carries them into the document.
        const ON_3dPoint location = xform * point(camera->mPosition);
        const ON_3dVector direction = xform * vector(camera->mLookAt);
        const ON_3dVector up = xform * vector(camera->mUp);

        ON_3dmView view;
        std::wstring name = wideText(camera->mName);
        view.m_name = ON_wString((name.empty() ? L"Camera " + std::to_wstring(i + 1) : name).c_str());
        view.m_named_view_id = ON_CreateUuid();
        ON_Viewport& vp = view.m_vp;
        // Fallbacks: aspect 1, near 0.1, far 10,000 times near, so near 0.1 gives far 1000.
        const double aspect = camera->mAspect > 0.0f ? camera->mAspect : 1.0;
        const double nearDist = camera->mClipPlaneNear > 0.0f ? camera->mClipPlaneNear : 0.1;
        const double farDist = camera->mClipPlaneFar > nearDist ? camera->mClipPlaneFar : nearDist * 1.0e4;
        bool ok = vp.SetCameraLocation(location) && vp.SetCameraDirection(direction) && vp.SetCameraUp(up);
        if (camera->mOrthographicWidth > 0.0f) {
            // The orthographic width is treated as the half width: width 10 at aspect 2 gives a
            // frustum 20 wide and 10 high.
            const double halfWidth = camera->mOrthographicWidth, halfHeight = halfWidth / aspect;
            ok = ok && vp.SetProjection(ON::parallel_view) &&
                 vp.SetFrustum(-halfWidth, halfWidth, -halfHeight, halfHeight, nearDist, farDist);
        } else {
            // The field of view is taken as a half angle in radians, and values outside (0, 1.5)
            // become 0.5. With 0.5 and near 0.1, the half width is 0.1·tan 0.5 ≈ 0.055.
            const double halfAngle = camera->mHorizontalFOV > 0.0f && camera->mHorizontalFOV < 1.5 ? camera->mHorizontalFOV
                                                                                                  : 0.5;
            const double halfWidth = nearDist * std::tan(halfAngle), halfHeight = halfWidth / aspect;
            ok = ok && vp.SetProjection(ON::perspective_view) &&
                 vp.SetFrustum(-halfWidth, halfWidth, -halfHeight, halfHeight, nearDist, farDist);
        }
        // The port height follows the aspect: 800 wide at aspect 1.6 gives 500 high.
        ok = ok && vp.SetScreenPort(0, kViewWidth, 0, static_cast<int>(std::lround(kViewWidth / aspect)));
        // The && chain stops at the first setter that fails, and that camera is skipped with a
        // warning.
        if (!ok) {
            context.warnings.push_back("camera " + std::string(camera->mName.C_Str()) + " is not usable");
            continue;
        }
        vp.SetTargetPoint(location + direction);
        context.editor.addNamedView(view);
    }
}

void addModelView(ImportContext& context)
{
    ON_BoundingBox box = context.modelBox;
    // With no placed mesh the box is invalid, so the cube from -1 to 1 is framed instead.
    if (!box.IsValid())
        box = ON_BoundingBox(ON_3dPoint(-1.0, -1.0, -1.0), ON_3dPoint(1.0, 1.0, 1.0));
    const ON_3dPoint centre = box.Center();
    // Half the diagonal, at least 1e-6, so a box of a single point still gives a positive
    // distance.
    const double radius = std::max(0.5 * box.Diagonal().Length(), 1e-6);
    // The camera sits at centre minus this direction, on the +x, -y side above the model, looking
    // down at it.
    ON_3dVector direction(-1.0, 1.0, -0.8);
    direction.Unitize();
    // Half angles of about 25 degrees horizontally; the sphere around the box fits vertically.
    const double halfHeightAngle = 0.35;
    // The bounding sphere fits the vertical half angle with a 5% margin: radius 1 gives 1/sin 0.35
    // × 1.05 ≈ 3.06.
    const double distance = radius / std::sin(halfHeightAngle) * 1.05;
    // Near and far lie 1.5 radii on either side of the distance, with near at least a thousandth
    // of it. Radius 1 gives near ≈ 1.56 and far ≈ 4.56.
    const double nearDist = std::max(distance - radius * 1.5, distance * 1e-3);
    const double farDist = distance + radius * 1.5;
    // Half sizes are measured at the near plane, and the width keeps the view's 800:600 shape.
    const double halfHeight = nearDist * std::tan(halfHeightAngle);
    const double halfWidth = halfHeight * kViewWidth / kViewHeight;

    ON_Viewport vp;
    vp.SetProjection(ON::perspective_view);
    vp.SetCameraLocation(centre - direction * distance);
    vp.SetCameraDirection(direction);
    vp.SetCameraUp(ON_3dVector(0.0, 0.0, 1.0));
    vp.SetFrustum(-halfWidth, halfWidth, -halfHeight, halfHeight, nearDist, farDist);
    vp.SetScreenPort(0, kViewWidth, 0, kViewHeight);
    vp.SetTargetPoint(centre);
    CRhinoView& view = context.editor.addView(L"Perspective", vp);
    context.editor.setActiveView(&view);
}

void importLights(ImportContext& context)
{
    const aiScene& scene = context.scene;
    for (unsigned int i = 0; i < scene.mNumLights; ++i) {
        const aiLight* source = scene.mLights[i];
        if (!source)
            continue;
        const aiNode* node = findNode(scene.mRootNode, source->mName);
        // Same node lookup and fallback transform as for cameras.
        const ON_Xform xform = node ? globalTransform(context, node) : context.axes;
        ON_Light light;
        const ON_3dPoint location = xform * point(source->mPosition);
        ON_3dVector direction = xform * vector(source->mDirection);
        // A zero or non-finite direction becomes straight down.
        if (!finite(direction) || direction.Length() == 0.0)
            direction = ON_3dVector(0.0, 0.0, -1.0);
        light.SetLocation(location);
        light.SetDirection(direction);
        switch (source->mType) {
        case aiLightSource_POINT: light.SetStyle(ON::world_point_light); break;
        case aiLightSource_SPOT: light.SetStyle(ON::world_spot_light); break;
        case aiLightSource_DIRECTIONAL: light.SetStyle(ON::world_directional_light); break;
        case aiLightSource_AMBIENT: light.SetStyle(ON::ambient_light); break;
        // side = direction × up; up is then rebuilt perpendicular to both. The rectangle of
        // mSize.x by mSize.y is centred on the light's position, because its corner moves back
        // half of both edges.
        case aiLightSource_AREA: {
            ON_3dVector up = xform * vector(source->mUp);
            ON_3dVector side = ON_CrossProduct(direction, up);
            // The negated test also catches a NaN length. A zero length, where up is parallel to
            // direction, leaves the light out.
            if (!(side.Length() > 0.0)) {
                context.warnings.push_back("area light " + std::string(source->mName.C_Str()) + " has no frame");
                continue;
            }
            side.Unitize();
            up = ON_CrossProduct(side, direction);
            up.Unitize();
            const ON_3dVector length = side * source->mSize.x, width = up * source->mSize.y;
            light.SetStyle(ON::world_rectangular_light);
            light.SetLength(length);
            light.SetWidth(width);
            light.SetLocation(location - (length + width) * 0.5);
            break;
        }
        default:
            // continue inside the switch moves on to the next light, so addLight is not reached.
            context.warnings.push_back("light " + std::string(source->mName.C_Str()) + " of an unknown kind left out");
            continue;
        }
        ON_3dmObjectAttributes attributes;
        attributes.m_name = ON_wString(source->mName.C_Str());
        // The layer is the node's, else the root node's, else layer 0.
        const int layer = node ? context.layerOf(node) : -1;
        attributes.m_layer_index = layer >= 0 ? layer : context.layerOf(scene.mRootNode);
        if (attributes.m_layer_index < 0)
            attributes.m_layer_index = 0;
        context.editor.addLight(light, attributes);
    }
}

} // namespace rhinoimport
