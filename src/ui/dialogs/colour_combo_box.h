#pragma once
// ColourComboBox: a drop-down list of colour bars, used for the player's
// shirt and pants colours. Every item is 20 pixels high and drawn as its
// colour filling the item shrunk by 2 pixels on each side; the item's text
// (the colour's name) is not painted but serves the accessibility layer and
// keyboard search. The item index is the colour number.

#include <QColor>
#include <QComboBox>

namespace tarvik::ui {

class ColourComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ColourComboBox(QWidget* parent = nullptr);

    // Adds one colour item; name is what screen readers say for it.
    void AddColour(const QColor& colour, const QString& name);
    // The standard filling: Quake's player colours 0 to 13 in order, named
    // after the colour names the player lists use.
    void FillStandardColours();
    // The colour of item index (invalid colour for a bad index).
    QColor ColourAt(int index) const;

    static constexpr int kItemHeight = 20;
    static constexpr int kStandardCount = 14;
    // The standard colours as red, green, blue.
    static QColor StandardColour(int number);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tarvik::ui
