// Reads the built LV2 bundle's description with lilv, as an LV2 host does before it builds the
// plug-in's generic controls, and checks the ranges and scale points it finds there.

#include "engine/Resolution.h"

#include <lilv/lilv.h>
#include <lv2/core/lv2.h>
#include <lv2/patch/patch.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
std::string bundlePath, pluginUri;

using Node = std::unique_ptr<LilvNode, decltype (&lilv_node_free)>;

Node owned (LilvNode* node) { return { node, &lilv_node_free }; }

/** The bundle loaded into a lilv world of its own. */
class Lv2Description : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE (bundlePath.empty()) << "usage: ostrel_lv2_tests <bundle folder> <plug-in URI>";
        const auto bundle = owned (lilv_new_file_uri (world.get(), nullptr, (bundlePath + "/").c_str()));
        lilv_world_load_bundle (world.get(), bundle.get());

        const auto uri = owned (lilv_new_uri (world.get(), pluginUri.c_str()));
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world.get()), uri.get());
        ASSERT_NE (plugin, nullptr) << pluginUri;

        // The description's data files are otherwise read only on the first question about the
        // plug-in itself; the parameters are separate subjects in them.
        ASSERT_GT (lilv_world_load_resource (world.get(), uri.get()), 0);
    }

    Node uri (const char* text) { return owned (lilv_new_uri (world.get(), text)); }

    /** The first object of (subject, predicate, ?), or null. */
    Node get (const LilvNode* subject, const char* predicate)
    {
        return owned (lilv_world_get (world.get(), subject, uri (predicate).get(), nullptr));
    }

    /** (value, label) of each scale point of a parameter described as an lv2:Parameter. */
    std::vector<std::pair<float, std::string>> parameterScalePoints (const LilvNode* parameter)
    {
        std::vector<std::pair<float, std::string>> points;
        auto* nodes = lilv_world_find_nodes (world.get(), parameter, uri (LILV_NS_LV2 "scalePoint").get(), nullptr);

        LILV_FOREACH (nodes, i, nodes)
        {
            const auto* point = lilv_nodes_get (nodes, i);
            const auto value = get (point, LILV_NS_RDF "value");
            const auto label = get (point, LILV_NS_RDFS "label");
            EXPECT_TRUE (value != nullptr && (lilv_node_is_float (value.get()) || lilv_node_is_int (value.get())));
            points.emplace_back (value != nullptr ? lilv_node_as_float (value.get()) : -1.0f,
                                 label != nullptr ? lilv_node_as_string (label.get()) : "");
        }

        lilv_nodes_free (nodes);
        std::sort (points.begin(), points.end());
        return points;
    }

    std::unique_ptr<LilvWorld, decltype (&lilv_world_free)> world { lilv_world_new(), &lilv_world_free };
    const LilvPlugin* plugin = nullptr;
};
} // namespace

// A host offers a control's scale points as its choices; one outside the declared range is a
// value the plug-in cannot take. Both kinds of control are checked: control ports and the
// parameters the plug-in exchanges by message (patch:writable).
TEST_F (Lv2Description, EveryScalePointLiesWithinItsDeclaredRange)
{
    int numChecked = 0;

    for (uint32_t i = 0; i < lilv_plugin_get_num_ports (plugin); ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, i);
        LilvNode *defaultNode = nullptr, *minimumNode = nullptr, *maximumNode = nullptr;
        lilv_port_get_range (plugin, port, &defaultNode, &minimumNode, &maximumNode);
        const auto defaultValue = owned (defaultNode), minimum = owned (minimumNode), maximum = owned (maximumNode);
        auto* points = lilv_port_get_scale_points (plugin, port);

        LILV_FOREACH (scale_points, p, points)
        {
            const auto value = lilv_node_as_float (lilv_scale_point_get_value (lilv_scale_points_get (points, p)));
            ASSERT_TRUE (minimum != nullptr && maximum != nullptr) << "port " << i;
            EXPECT_GE (value, lilv_node_as_float (minimum.get())) << "port " << i;
            EXPECT_LE (value, lilv_node_as_float (maximum.get())) << "port " << i;
            ++numChecked;
        }

        lilv_scale_points_free (points);
    }

    auto* parameters = lilv_plugin_get_value (plugin, uri (LV2_PATCH__writable).get());
    ASSERT_NE (parameters, nullptr);

    LILV_FOREACH (nodes, i, parameters)
    {
        const auto* parameter = lilv_nodes_get (parameters, i);
        const std::string name = lilv_node_as_uri (parameter);
        const auto points = parameterScalePoints (parameter);

        if (points.empty())
            continue;

        const auto minimum = get (parameter, LILV_NS_LV2 "minimum");
        const auto maximum = get (parameter, LILV_NS_LV2 "maximum");
        ASSERT_TRUE (minimum != nullptr && maximum != nullptr) << name;

        for (const auto& point : points)
        {
            EXPECT_GE (point.first, lilv_node_as_float (minimum.get())) << name << ": " << point.second;
            EXPECT_LE (point.first, lilv_node_as_float (maximum.get())) << name << ": " << point.second;
            ++numChecked;
        }
    }

    lilv_nodes_free (parameters);
    EXPECT_GT (numChecked, 0) << "no scale points found";
}

TEST_F (Lv2Description, ResolutionChoicesAreTheEightStepsByName)
{
    const auto res = uri ((pluginUri + ":res").c_str());
    EXPECT_EQ (lilv_node_as_float (get (res.get(), LILV_NS_LV2 "minimum").get()), 0.0f);
    EXPECT_EQ (lilv_node_as_float (get (res.get(), LILV_NS_LV2 "maximum").get()), (float) (numResolutions - 1));
    EXPECT_EQ (lilv_node_as_float (get (res.get(), LILV_NS_LV2 "default").get()), 1.0f);

    const auto points = parameterScalePoints (res.get());
    ASSERT_EQ (points.size(), std::size (resolutions));

    for (size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_EQ (points[i].first, (float) i);
        EXPECT_EQ (points[i].second, resolutions[i].name);
    }
}

// A host files the plug-in under its class (lv2info's "Class") and offers the maintainer's
// address as one to write to, not as a file inside the bundle.
TEST_F (Lv2Description, IsAnAnalyserWithAMailAddress)
{
    const auto type = uri (LILV_NS_RDF "type");
    EXPECT_TRUE (lilv_world_ask (world.get(), lilv_plugin_get_uri (plugin), type.get(), uri (LV2_CORE__AnalyserPlugin).get()));

    const auto email = owned (lilv_plugin_get_author_email (plugin));
    ASSERT_NE (email, nullptr);
    ASSERT_TRUE (lilv_node_is_uri (email.get())) << lilv_node_as_string (email.get());
    EXPECT_EQ (std::string (lilv_node_as_uri (email.get())), std::string ("mailto:") + OSTREL_COMPANY_EMAIL);
}

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // The bundle folder and the plug-in's URI (test discovery runs without them).
    if (argc >= 3)
    {
        bundlePath = argv[1];
        pluginUri = argv[2];
    }

    return RUN_ALL_TESTS();
}
