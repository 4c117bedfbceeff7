// A layer record: where it sits in the layer tree, whether it is shown, its render material.
#pragma once

#include "opennurbs_model_component.h"

class ON_Layer : public ON_ModelComponent {
public:
    // Id of the parent layer; nil for a top-level layer.
    ON_UUID ParentLayerId() const { return m_parent_layer_id; }
    void SetParentLayerId(const ON_UUID& id) { m_parent_layer_id = id; }

    // The layer's own visibility and its visibility in model views are independent settings:
    // either can change while the other stays as it is.
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    bool ModelIsVisible() const { return m_model_visible; }
    void SetModelVisible(bool visible) { m_model_visible = visible; }

    bool IsLocked() const { return m_locked; }
    void SetLocked(bool locked) { m_locked = locked; }

    // Index into the material table; -1 for the default material.
    int RenderMaterialIndex() const { return m_material_index; }
    void SetRenderMaterialIndex(int index) { m_material_index = index; }

    // Place among its siblings in the layer manager (CRhinoLayerNode lists children in this order).
    int SortIndex() const { return m_sort_index; }
    void SetSortIndex(int index) { m_sort_index = index; }

private:
    ON_UUID m_parent_layer_id = ON_nil_uuid;
    bool m_visible = true;
    bool m_model_visible = true;
    bool m_locked = false;
    int m_material_index = -1;
    int m_sort_index = -1;
};
