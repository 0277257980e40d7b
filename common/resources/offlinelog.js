/*
 * Script of the HTML offline logs. The logs call the functions below by
 * name; the page loads jQuery (3.x) before this file.
 */

var COLLAPSED_MARK = '\u25B6';   // &#x25B6;
var EXPANDED_MARK = '\u25BC';    // &#x25BC;

var selectedSegment = null;

function firstTextNode(node) {
    for (var child = node.firstChild; child; child = child.nextSibling) {
        if (child.nodeType === 3 && child.nodeValue.length > 0)
            return child;
        if (child.nodeType === 1) {
            var found = firstTextNode(child);
            if (found)
                return found;
        }
    }
    return null;
}

function toggleMark(toggle, expanded) {
    // The first character of a toggle shows whether it is expanded; the rest
    // of its content (links, markup) stays as it is.
    var text = firstTextNode(toggle.get(0));
    var mark = expanded ? EXPANDED_MARK : COLLAPSED_MARK;
    if (text)
        text.nodeValue = mark + text.nodeValue.substring(1);
    else
        toggle.prepend(document.createTextNode(mark));
}

function setToggle(toggle, expanded) {
    toggle = $(toggle);
    toggleMark(toggle, expanded);
    if (expanded)
        toggle.next().show();
    else
        toggle.next().hide();
}

function isExpanded(toggle) {
    return $(toggle).next().is(':visible');
}

function expandAll() {
    $('div.toggle').each(function () { setToggle(this, true); });
}

function collapseAll() {
    $('div.toggle').each(function () { setToggle(this, false); });
}

function toggleTable(id) {
    var table = $(document.getElementById(id));
    var wasHidden = table.is(':hidden');
    $('.BacktraceDiv').hide();
    if (wasHidden)
        table.show();
}

function createTooltip(id, html) {
    var tip = $('<div></div>').attr('id', id).addClass('Tooltip').html(html);
    $('body').append(tip);
}

function moveTooltip(id, event) {
    var tip = $(document.getElementById(id));
    tip.css({
        position: 'absolute',
        left: (event.pageX + 2) + 'px',
        top: (event.pageY - 2 - tip.outerHeight()) + 'px'
    });
}

function destroyTooltip(id) {
    $(document.getElementById(id)).remove();
}

function segmentElements(segCount) {
    var selectors = [];
    for (var i = 0; i < segCount; ++i)
        selectors.push('.LeakTableSegment' + i);
    return selectors.length ? $(selectors.join(',')) : $();
}

function greyOutSegments(except, segCount) {
    if (selectedSegment !== null)
        return;
    for (var i = 0; i < segCount; ++i) {
        if (i != except)
            $('.LeakTableSegment' + i).css('background', '#dddddd');
    }
}

function restoreSegments(segCount) {
    if (selectedSegment !== null)
        return;
    segmentElements(segCount).css('background', '');
}

function selectSegment(id, segCount) {
    if (selectedSegment !== null) {
        var previous = selectedSegment;
        selectedSegment = null;
        restoreSegments(segCount);
        $('[id^="LeakTableLegendSegment"]').css('background', '');
        if (previous == id)
            return;
    }
    segmentElements(segCount).each(function () {
        if (this.id != id)
            $(this).css('background', '#dddddd');
    });
    var number = String(id).replace(/^\D*/, '');
    $('#LeakTableLegendSegment' + number).css('background', '');
    selectedSegment = id;
}

$(function () {
    $('div.toggle').each(function () {
        var toggle = $(this);
        toggle.css('cursor', 'pointer');
        setToggle(this, toggle.hasClass('toggle_start_expanded'));
        toggle.on('click', function () {
            setToggle(this, !isExpanded(this));
        });
    });

    $('p#expand-bar').show();
    $('#expand-all').on('click', function (event) {
        event.preventDefault();
        expandAll();
    });
    $('#collapse-all').on('click', function (event) {
        event.preventDefault();
        collapseAll();
    });

    $('.toggle-row').css('cursor', 'pointer').on('click', function () {
        var row = $(this).parent();
        var anyHidden = row.find('*').filter(':hidden').length > 0;
        row.find('div.toggle').each(function () { setToggle(this, anyHidden); });
    });

    $('.crashed').each(function () {
        var element = $(this);
        var parent = element.parent();
        parent.children().css('background', '#F6F7C6');
        element.css({ color: 'red', 'font-weight': 'bold' });
        parent.find('div.toggle').each(function () { setToggle(this, true); });
    });
});
